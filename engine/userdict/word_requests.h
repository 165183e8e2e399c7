#pragma once

#include "engine/userdict/records.h"
