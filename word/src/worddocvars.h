// A document's own citation settings in Word document variables, with the registry's
// "Quillset" values as fallback, and the reference-list bookmark.
#pragma once

#include "helpers.h"
#include "wordapi.h"

CString GetDefaultDatabase(CString& cache);
void SetDefaultDatabase(CString& cache, const char* database);
void ReadScanSettings(CString& left, CString& right, int& scanType, int& generateAfterScan);
void WriteScanSettings(const char* left, const char* right, int scanType, int generateAfterScan);
void ReadRevertSettings(int& revertFormat, CString& left, CString& right);
void WriteRevertSettings(int revertFormat, const char* left, const char* right);

// The set-up's hex text: the document's, else the registry's.
CString ReadBibliographySetupText();
void WriteBibliographySetupText(const CString& hex);

// Loads a set-up (any object with Serialize(CArchive&)) from the document or the registry;
// nothing happens when both are empty, and damaged text is ignored.
template <class Setup>
void ReadBibliographySetup(Setup& setup);
template <class Setup>
void WriteBibliographySetup(const Setup& setup);

CString MakeRefListBookmarkName();
CString GetRefListBookmarkName();
BOOL IsSelectionInRefList();

// What Generate Bibliography wrote as the reference list, recorded in the document, so that a
// bookmark moved over the writer's own text (or a list the writer edited) is not replaced as the
// list. Forget before the list changes: a command ended half-way leaves no stale record.
void ForgetRefList();
void RecordRefList(long start, long end);
// TRUE when the range holds the recorded list, is empty, or the document has no record.
BOOL IsRecordedRefList(long start, long end);
CString EscapeFindText(const char* text);

// The registry values of section "Quillset".
CString ReadQuillsetString(const char* entry, const char* def);
int ReadQuillsetInt(const char* entry, int def);
void WriteQuillsetString(const char* entry, const char* value);
void WriteQuillsetInt(const char* entry, int value);

template <class Setup>
void ReadBibliographySetup(Setup& setup)
{
    const CString text = ReadBibliographySetupText();
    if (text.IsEmpty())
        return;
    try {
        CMemFile file(1024);
        DecodeHex(file, text);
        CArchive ar(&file, CArchive::load);
        setup.Serialize(ar);
        ar.Flush();
    } catch (CException* e) {
        e->Delete();
    }
}

template <class Setup>
void WriteBibliographySetup(const Setup& setup)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store);
        const_cast<Setup&>(setup).Serialize(ar);
        ar.Flush();
    }
    WriteBibliographySetupText(EncodeHex(file));
}
