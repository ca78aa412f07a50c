#pragma once
// A widget header that breaks the window layer rule.
#include "dialogs/product_form.h"
