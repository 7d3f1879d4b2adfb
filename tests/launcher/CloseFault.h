#pragma once
// The file-call fault seams of this test program (support/FileFaults.h): include this
// in exactly one source file of it, which then holds the replaced calls.
#define OV_FILE_FAULTS_HERE
#include "support/FileFaults.h"
