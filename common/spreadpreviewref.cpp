/*
 * Storage for the shared preview pointer; it starts null, and the release hook sets it back to
 * null.
 */
#include "common/spreadpreviewref.h"

cFpPreview *g_oSpreadPreview = nullptr;
