// The bibliography set-up of an earlier run, stored in the registry as Generate Bibliography
// leaves it, so that its sheet opens on a readable output style.
#pragma once

#include "bibsetup.h"
#include "helpers.h"
#include "regfixture.h"

#include <afxarch.h>

#include <string>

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
