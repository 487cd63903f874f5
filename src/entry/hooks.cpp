#include "entry/hooks.h"

