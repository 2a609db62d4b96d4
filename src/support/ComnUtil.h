#pragma once
// The common utilities in one include.
#include "support/DosDate.h"
#include "support/FileUtil.h"
#include "support/NumberText.h"
#include "support/PathUtil.h"
#include "support/ProcessUtil.h"
#include "support/TextUtil.h"
