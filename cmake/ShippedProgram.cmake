# shipped_program(<executable target>)
# Link settings of a program that ships to users: in a Release build without
# symbols or debug sections (-s) and without the code and data nothing
# reaches (--gc-sections over the per-function sections every object is
# compiled with). Size figures: bench/stub_size.
function(shipped_program target)
  target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-s> -Wl,--gc-sections)
endfunction()
