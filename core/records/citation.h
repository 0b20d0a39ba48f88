// An in-text citation: its visible text, the record it cites and its temporary text.
#pragma once

#include "recordkey.h"
#include "styledtext.h"

#define CITATION_MAGIC 0x19910511u

class CCitation : public CObject {
public:
    CCitation() = default;
    CCitation(const CStyledText& formattedText, const CRecordKey& record, const CStyledText& temporaryText)
        : m_formattedText(formattedText), m_record(record), m_temporaryText(temporaryText) {}
    CCitation(const CCitation& other) = default;
    CCitation& operator=(const CCitation& other) = default;
    ~CCitation() override = default;

    // Any difference in either text, its runs or the record key.
    BOOL IsDifferent(const CCitation& other) const;

    // Writes the module's archive version; reads every version up to it (see SetArchiveVersion).
    void Serialize(CArchive& ar) override;
    const char* GetRuntimeClassName() const override { return "CCitation"; }

    // The archive version this module writes and the newest it reads: 1 in the WordPerfect
    // add-in (set at load), 2 in the Word add-in (the default).
    static void SetArchiveVersion(WORD version);
    static WORD GetArchiveVersion();

    CStyledText m_formattedText;
    CRecordKey m_record;
    CStyledText m_temporaryText;
};
