#pragma once
// A core header that breaks the layer rule.
#include <string>
#include <QString>
