#pragma once

// The one print-preview object of the run. Start-up makes it and shutdown
// releases it; the grid tools define the class.
class cFpPreview;
extern cFpPreview *g_oSpreadPreview;
