/*
 * Generates made-up journal articles from fixed tables of words, names, journals and places, using
 * a 64-bit Mersenne Twister. next() draws every field in a fixed order from the one generator and
 * hands out PMIDs one after another. So a given seed always yields the same sequence of
 * references, and adding, removing or reordering any draw changes every later reference.
 * sentence() builds both titles and abstracts.
 */
#include "FakeReference.h"

#include <array>

namespace veltrane::bench {

namespace {

// Names and words with the accents real files carry, so the decoders and the character
// counting meet multi-byte UTF-8 all along the corpus.
constexpr std::array kFamilies = {
    "Dupont",    "Lefèvre",     "Müller", "Østergaard",  "Núñez",        "Çelik",
    "Šimić",     "Björk",       "García", "O'Brien",     "van der Berg", "Nguyễn",
    "Zhang",     "Kowalski",    "Dvořák", "Łukasiewicz", "Moreau",       "Søndergaard",
    "Hernández", "Ångström",    "Rossi",  "Schäfer",     "Petit",        "Bérubé",
    "da Silva",  "Ólafsdóttir", "Yılmaz", "Novák",       "Fontaine",     "Šťastný",
};
// Two-part and hyphenated given names give the MEDLINE initials code both of its separators.
constexpr std::array kGivens = {
    "Anne-Sophie", "José",  "Zoë",   "François", "Jürgen", "Søren",  "Ana María",
    "Håkan",       "Łucja", "Chloé", "Thị Mai",  "Wei",    "Piotr",  "Jiří",
    "Hélène",      "Ørjan", "Inès",  "Björn",    "Émile",  "Noémie", "Matteo",
    "Karl-Heinz",  "Agnès", "Renée", "Ğülşen",
};
constexpr std::array kWords = {
    "étude",      "protéine",   "analysis",    "régulation",    "cellular",
    "données",    "modèle",     "expression",  "réseau",        "signalling",
    "évolution",  "population", "température", "mécanisme",     "clinical",
    "outcome",    "cohort",     "génétique",   "membrane",      "synthèse",
    "pathway",    "inhibition", "response",    "stratégie",     "enzyme",
    "activité",   "structure",  "dynamics",    "épidémiologie", "hôte",
    "microbiote", "immunité",   "trial",       "randomised",    "sélection",
    "phénotype",  "variance",   "molecular",   "imaging",       "résistance",
    "tissue",     "kinase",     "croissance",  "behaviour",     "écologie",
    "säure",      "función",    "análisis",    "the",           "of",
    "and",        "in",         "a",           "with",          "des",
    "et",         "la",         "les",         "for",           "on",
};
// Each pair holds the full title and its abbreviation. The abbreviation also feeds the DOI.
constexpr std::array kJournals = {
    std::pair{"Journal of Molecular Biology", "J Mol Biol"},
    std::pair{"Revue d'Épidémiologie et de Santé Publique", "Rev Epidemiol Sante Publique"},
    std::pair{"Nucleic Acids Research", "Nucleic Acids Res"},
    std::pair{"Médecine/Sciences", "Med Sci (Paris)"},
    std::pair{"Proceedings of the Royal Society B", "Proc Biol Sci"},
    std::pair{"Zeitschrift für Naturforschung C", "Z Naturforsch C J Biosci"},
    std::pair{"Annales de Biologie Clinique", "Ann Biol Clin (Paris)"},
    std::pair{"Ecology Letters", "Ecol Lett"},
};
// Each place ends with a period and serves as the article's affiliation.
constexpr std::array kPlaces = {
    "Université de Montréal, Montréal, Québec, Canada.",
    "Institut Pasteur, Paris, France.",
    "Universität Zürich, Zürich, Switzerland.",
    "Københavns Universitet, København, Denmark.",
    "Universidad de Córdoba, Córdoba, España.",
};

} // namespace

FakeReferenceSource::FakeReferenceSource(std::uint64_t seed) : m_rng(seed) {}

// Each word is an independent draw. The first character is uppercased, and a period is added even
// when words is zero, which yields ".".
QString FakeReferenceSource::sentence(int words)
{
    QString text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QString::fromUtf8(kWords[static_cast<std::size_t>(below(int(kWords.size())))]);
    }
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

FakeReference FakeReferenceSource::next()
{
    FakeReference ref;
    // There are two to eight authors, so the writers can rely on authors.front().
    const int authorCount = between(2, 8);
    for (int i = 0; i < authorCount; ++i) {
        // The family name is drawn before the given name, because the elements of a braced
        // initializer are evaluated in order.
        ref.authors.append({QString::fromUtf8(kFamilies[std::size_t(below(int(kFamilies.size())))]),
                            QString::fromUtf8(kGivens[std::size_t(below(int(kGivens.size())))])});
    }
    ref.title = sentence(between(6, 16));
    // Drops the sentence's final period from the title.
    ref.title.chop(1);
    const auto &journal = kJournals[std::size_t(below(int(kJournals.size())))];
    ref.journal = QString::fromUtf8(journal.first);
    ref.journalAbbrev = QString::fromUtf8(journal.second);
    ref.year = between(1975, 2026);
    ref.month = between(1, 12);
    ref.volume = between(1, 250);
    ref.issue = between(1, 24);
    ref.firstPage = between(1, 3000);
    // The last page lies 3 to 30 pages after the first.
    ref.lastPage = ref.firstPage + between(3, 30);
    // The DOI has the form 10.<4 digits>/<abbreviation without spaces, lowercased>.<year>.<6
    // digits>, so "J Mol Biol" becomes "jmolbiol".
    ref.doi = QStringLiteral("10.%1/%2.%3.%4")
                  .arg(between(1000, 9999))
                  .arg(QString::fromUtf8(journal.second).remove(QLatin1Char(' ')).toLower())
                  .arg(ref.year)
                  .arg(between(100000, 999999));
    // PMIDs count up from 30000000 in each source, so they are distinct within one corpus.
    ref.pmid = m_nextPmid++;
    const int sentences = between(4, 9);
    for (int i = 0; i < sentences; ++i)
        ref.abstractSentences.append(sentence(between(8, 22)));
    const int keywords = between(2, 6);
    for (int i = 0; i < keywords; ++i)
        ref.keywords.append(QString::fromUtf8(kWords[std::size_t(below(int(kWords.size()) - 12))]));
    ref.affiliation = QString::fromUtf8(kPlaces[std::size_t(below(int(kPlaces.size())))]);
    return ref;
}

} // namespace veltrane::bench
