// The procedural deep-space background shown behind the playfield.
#pragma once

#include "image.hpp"

// 640x480, dark, with a soft nebula and stars at several depths; identical on every call.
Image build_space_background();
