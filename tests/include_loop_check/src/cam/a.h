#pragma once
#include "cam/mill/b.h"
