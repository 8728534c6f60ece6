/*
 * Routes text to the reader for its Format, and measures elapsed steady-clock seconds for the
 * benchmark timing code.
 */
#pragma once

#include "CorpusFormats.h"

#include "readers/BibReader.h"
#include "readers/NbibReader.h"
#include "readers/RisReader.h"

#include <chrono>

namespace veltrane::bench {

inline QList<CslItem> parseByFormat(Format format, const QString &text)
{
    switch (format) {
    case Format::Bib:
        return parseBib(text);
    case Format::Ris:
        return parseRis(text);
    case Format::Nbib:
        return parseNbib(text);
    }
    return {};
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    // Uses the steady clock, so wall-clock adjustments cannot skew a measurement.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace veltrane::bench
