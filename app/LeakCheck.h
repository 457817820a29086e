#pragma once

// Sanitizer builds: the GL driver allocates for the life of the process and is unloaded when the
// window closes, so the leak report at exit could no longer tell its frames from ours. Called once
// the window is open, this keeps every library loaded so far mapped until exit: their frames keep
// their names, and scripts/lsan.supp (read by default) suppresses the driver's by name.
// Does nothing in other builds.
void KeepLoadedLibrariesForLeakReports();
