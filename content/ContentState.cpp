#include "content/ContentState.h"

#include "content/ContentStore.h"
#include "content/DiscRead.h"

namespace OV::Content {

void ResetContentState() {
    UninstallContentStore();
    DestroyReadFileSet();
}

}  // namespace OV::Content
