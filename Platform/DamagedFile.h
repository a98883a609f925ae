#pragma once
// A settings file that could not be read is moved out of the way before
// the defaults are used, so that the next save does not write over what the
// user had (the outputs, the accounts) and it can be mended by hand.

#include <string>

// Renames `path` to `path` + ".damaged" (replacing an older one) and returns
// the sentence that tells the user where the file now is: "They were kept in
// "<path>.damaged"" or, when the rename failed, "They could not be kept
// aside (<reason>): they are still in "<path>", where settings saved from
// now on replace them". No full stop: the caller goes on to say what
// happens next.
std::string SetAsideDamagedFile(const std::string& path);
