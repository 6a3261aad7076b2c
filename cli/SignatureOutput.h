#pragma once

#include "core/AppContext.h"
#include "signature/SignatureGenerator.h"

namespace nimbrel {

// Reads the report the last download stored, when there is one; otherwise
// the report stays as it is (empty at start), as the signature timer uses it.
void ReadStoredReportIfAny(AppContext& ctx);

// Prints every file a run wrote (stdout) and every one it could not (stderr);
// answers the exit status.
int PrintSignatureRun(const SignatureRun& run);

} // namespace nimbrel
