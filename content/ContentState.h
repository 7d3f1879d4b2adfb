#pragma once
// The content library's process-wide state back to its start-up form, for tests: no
// content store installed, no disc file read yet, the disc drive idle, the seam table
// at its production form.

namespace OV::Content {

void ResetContentState();

}  // namespace OV::Content
