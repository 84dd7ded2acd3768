# Flags shared by every target of a flavour. The toolchain file picks the compiler.
if(WIN32)
  set(ZQV_FLAVOUR windows)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
  # Self-contained binaries, so Wine needs no MinGW runtime DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(ZQV_FLAVOUR linux32)
  add_compile_options(-m32 -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
  add_link_options(-m32)
  if(ZQV_SANITIZE)
    # A double out of an integer's range converted to it is caught too (not part of "undefined").
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  endif()
endif()

# Shared objects of ours hide everything but what they export on purpose.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
