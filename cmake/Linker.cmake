# Links go through lld where it is installed (tools/install-deps.sh installs it): the executables that take
# the whole game and engine with sanitizers and debug information link several times faster than with ld.
include(CheckLinkerFlag)
option(AMB_LLD "Link with lld when the compiler accepts -fuse-ld=lld" ON)
if(AMB_LLD)
  check_linker_flag(CXX -fuse-ld=lld AMB_HAVE_LLD)
  if(AMB_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
