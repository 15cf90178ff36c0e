// An include up the layers.
#include "shell/window/main_form.h"
#include "appstate/text_utils.h"
