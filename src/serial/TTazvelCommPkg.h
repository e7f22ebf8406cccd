#pragma once

// The package layer as one unit: package type, package queue and package channel.
#include "TCommPackage.h"
#include "TCommPackageHead.h"
#include "TCommPackageQueue.h"
#include "TCommPackageType.h"
