#include "mainwindow/hooks.h"

