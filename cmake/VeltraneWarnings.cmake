add_compile_options(-Wall -Wextra)
if(VELTRANE_WERROR)
  add_compile_options(-Werror)
endif()
