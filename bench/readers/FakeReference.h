#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace veltrane::bench {

struct FakeAuthor
{
    QString family;
    QString given;
};

// One made-up journal article, rich enough to be written as BibTeX, RIS or MEDLINE.
struct FakeReference
{
    QList<FakeAuthor> authors;
    QString title;
    QString journal;
    QString journalAbbrev;
    int year = 0;
    int month = 1;
    int volume = 0;
    int issue = 0;
    int firstPage = 0;
    int lastPage = 0;
    QString doi;
    qint64 pmid = 0;
    QStringList abstractSentences;
    QStringList keywords;
    QString affiliation;
};

// Deterministic source of references: the same seed gives the same corpus on every machine,
// so figures from two runs are comparable. std::mt19937_64 is fully specified by the standard;
// the distributions are not, hence the plain modulo below.
class FakeReferenceSource
{
public:
    explicit FakeReferenceSource(std::uint64_t seed = 20261212);

    FakeReference next();

    // A sentence of `words` words drawn from the vocabulary, capitalised, with a final period.
    QString sentence(int words);

private:
    int below(int n) { return static_cast<int>(m_rng() % static_cast<std::uint64_t>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }

    std::mt19937_64 m_rng;
    qint64 m_nextPmid = 30000000;
};

} // namespace veltrane::bench
