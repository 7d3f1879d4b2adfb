/*
 * Runs four resets in a fixed order, dropping the installed content store before the others.
 */
#include "content/ContentState.h"

#include "content/ContentSeams.h"
#include "content/ContentStore.h"
#include "content/DiscDrive.h"

namespace OV::Content {

void ResetContentState() {
    UninstallContentStore();
    DestroyReadFileSet();
    ResetCdRequests();
    ResetContentSeams();
}

}  // namespace OV::Content
