#include "framework/access/access_authority.h"
