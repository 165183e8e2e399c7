#pragma once

#include "engine/support/instance.h"
