// Settings an earlier session left in the registry, arranged from outside the add-in.
#pragma once

#include "bibsetup.h"
#include "helpers.h"
#include "regfixture.h"

#include <afxarch.h>

#include <cctype>
#include <string>

// The bibliography set-up of an earlier run, stored as Generate Bibliography leaves it, so that
// its sheet opens on a readable output style.
inline void StoreBibliographySetup(const std::string& stylePath)
{
    CBibliographySetup setup;
    setup.m_outputStylePath = stylePath.c_str();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        setup.Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    lq5test::SetRegString("Quillset", "Bibliography Setup", EncodeHex(file).c_str());
}

// The database path with the case of its letters varied by n: the same file under another
// name each time, so that Recall Last Search finds the last search's database changed.
inline std::string Spelling(std::string path, unsigned n)
{
    for (size_t i = path.size(); i-- > 0 && n != 0;) {
        if (isalpha(static_cast<unsigned char>(path[i]))) {
            if (n & 1)
                path[i] = char(isupper(static_cast<unsigned char>(path[i])) ? tolower(path[i]) : toupper(path[i]));
            n >>= 1;
        }
    }
    return path;
}
