// A bibliographic date read from free text ("May 5, 1990", "Spring 1991", "c1850?", "500 BC",
// "12/3/1990 - 14/3/1990", "In Press") into a start date and, for a range, an end date.
// The aim is a sensible sort order, not validation: nothing is ever reported.
#pragma once

#include "afx.h"

class CParsedDate {
public:
    enum Era : BYTE { eraNone = 0, eraAD = 1, eraBC = 2 };

    // Years of the four special words; ordinary years are kept below them.
    static constexpr WORD yearInPress = 32767;
    static constexpr WORD yearForthcoming = 32766;
    static constexpr WORD yearSubmitted = 32765;
    static constexpr WORD yearUnpublished = 32764;
    static constexpr WORD yearLargest = 32763;
    // The largest suffix letter that is told apart ("O"); later letters count as it.
    static constexpr BYTE suffixLargest = 15;

    CParsedDate() = default;
    explicit CParsedDate(const char* text);

    // The whole procedure; a length of 0 leaves every field at 0.
    void Parse(const char* text, int length);

    BYTE m_startMonth = 0;  // 0 none, 1-12
    BYTE m_startDay = 0;    // 0 none, 1-31
    WORD m_startYear = 0;   // 0 none
    BYTE m_startSuffix = 0; // letter after the year: 1 for A, 2 for B, ...; 0 none
    BYTE m_startEra = 0;    // Era
    BYTE m_endMonth = 0;
    BYTE m_endDay = 0;
    WORD m_endYear = 0;
    BYTE m_endSuffix = 0;
    BYTE m_endEra = 0;
    int m_range = 0;        // 1 for a range, a season or an open-ended date

    struct Tokens;          // the token list of one parse (parsed_date.cpp)

private:
    struct Part;
    void Tokenize(Tokens& t, const char* text, int length);
    void ClassifyTokens(Tokens& t);
    int FindRangeSeparator(const Tokens& t) const;
    void ResolveAmbiguousTokens(Tokens& t, int from, int to, int skip);
    int FindTokenOfClass(const Tokens& t, int from, int to, int kind) const;
    void ParseYear(const Tokens& t, int token, BYTE era, WORD& year, BYTE& suffix) const;
    int PartEra(const Tokens& t, int from, int to) const;
    void FillPart(const Tokens& t, int from, int to, Part& part, int eraIfNone = 0) const;
    void BuildDate(Tokens& t);
};
