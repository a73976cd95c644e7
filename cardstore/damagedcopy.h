#pragma once
// Before a damaged card file is written over, a copy of it is kept beside it, so whatever the reader could
// not make sense of can still be looked at or mended by hand. The copy is NAME.damaged, or NAME.damaged.2,
// .3 ... when that name is taken: it never replaces another file. It gets the original's permission bits.
#include <string>

// True when the copy was made (its path in strCopyPath) or there is nothing to keep because the file no
// longer exists (strCopyPath empty); false with the reason in strError otherwise.
bool KeepDamagedCopy(const std::string& strPath, std::string& strCopyPath, std::string& strError);
