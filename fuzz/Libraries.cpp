// The picture and sound decoders and the glTF reader come from the system as
// shared libraries, built without coverage or AddressSanitizer: a fuzzer would be
// blind inside them and a bad read there would go unseen. The fuzz targets
// compile them from the same system headers instead, so that these copies,
// instrumented like our own code, stand in for the libraries' (a program's
// own definitions take precedence over a shared library's).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_INCLUDE_STB_IMAGE // already here, with its implementation
#include <tiny_gltf.h>

// Last: its code comes with the header unless told not to, and it leaves
// macros (L, C, R) that would break any header after it.
#include <stb_vorbis.h>
