// The framework's core: strings, exceptions, collections, files and archives, the app object.
#pragma once

#include <windows.h>

#include "afxres.h"
#include "afxstr.h"
#include "afxexcept.h"
#include "afxcoll.h"
#include "afxfile.h"
#include "afxarch.h"
#include "afxapp.h"
