#include "scripts/page_scripts.h"
