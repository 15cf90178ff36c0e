// Tests may link the layers above their folder.
#include "shell/main_form.h"
