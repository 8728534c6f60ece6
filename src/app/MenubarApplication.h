#pragma once

namespace veltrane {

// Everything main() does: the single-instance hand-over, then the tray application.
int runMenubarApp(int argc, char **argv);

} // namespace veltrane
