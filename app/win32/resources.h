// Resource ids shared by the window's code and its resource script.
#pragma once

#define kProductIcon 1
