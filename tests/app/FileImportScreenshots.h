#pragma once

class QDir;

namespace veltrane {

// Renders the file import panel in each of its phases, run for real against the stand-in
// service: idle, the list (long titles, a skipped file), a run under way, the summary with its
// three lines and the entries not saved, and the failed phase.
bool renderFileImportPhases(const QDir &out);

} // namespace veltrane
