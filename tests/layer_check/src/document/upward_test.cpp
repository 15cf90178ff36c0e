// Tests may link the layers above their folder.
#include "shell/window/main_form.h"
