#pragma once
// The content library's process-wide state back to its start-up form, for tests: no
// content store installed, no disc file read yet.

namespace OV::Content {

void ResetContentState();

}  // namespace OV::Content
