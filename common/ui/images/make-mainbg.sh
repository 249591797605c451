#!/usr/bin/env bash
# Draws the built-in main-window logo (mainbg.png) with ImageMagick and the
# Nanum fonts. A light tile: it repeats over the window's background colour
# (#F1F1F1) when tiled and sits quietly behind the work windows.
set -eu
cd "$(dirname "$0")"
FONT=/usr/share/fonts/truetype/nanum/NanumBarunGothicBold.ttf
convert -size 320x200 xc:'#F1F1F1' \
  -fill '#B7C6D8' -stroke none -draw 'roundrectangle 40,70 100,130 12,12' \
  -fill '#F1F1F1' -draw 'polygon 52,84 62,84 70,110 78,84 88,84 74,120 66,120' \
  -fill '#C9D3DF' -draw 'rectangle 40,136 100,140' \
  -font "$FONT" -pointsize 30 -fill '#AAB8C8' -annotate +112+112 'Vadidezu' \
  -font "$FONT" -pointsize 13 -fill '#BCC7D3' -annotate +115+134 '고객 · 포인트 · 매출 관리' \
  -strip PNG8:mainbg.png
