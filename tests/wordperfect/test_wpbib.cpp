#include "wp_linked.h"
