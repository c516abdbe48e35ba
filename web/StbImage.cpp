// The image decoder's code for the browser build (a desktop links Debian's libstb).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
