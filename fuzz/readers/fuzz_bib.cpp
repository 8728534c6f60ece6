/*
 * Runs each libFuzzer input through parseBib and through a .bib scratch file.
 */
#include "FuzzReaderInput.h"

#include "readers/BibReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    veltrane::fuzz::fuzzReaderInput(
        data, size, [](const QString &text) { return veltrane::parseBib(text); }, "bib");
    return 0;
}
