#pragma once
// The Preferences sheet's resources: its four page templates and the picture of the General Settings
// page, added to the program's resource set.
#include "framework/restypes.h"

void AddPreferenceResources(fw::ResourceSet& set);
