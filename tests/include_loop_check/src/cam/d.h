#pragma once
#include "cam/a.h"
