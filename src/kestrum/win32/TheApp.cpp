// The desktop program's one application object, for the executable built on this back end.
#include "kestrum/KestrumApp.h"

CKestrumApp theApp;
