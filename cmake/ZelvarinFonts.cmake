# zelvarin_embed_font(TARGET FONT PACKAGE HEIGHT HEADER NAMESPACE SYMBOL): compiles the PSF
# console font FONT (.psf.gz) into TARGET as 256 glyphs of 8 x HEIGHT in code page 437 order,
# defined as NAMESPACE::SYMBOL and declared in HEADER. PACKAGE names the Debian package that
# ships the font, for the message when it is missing.
function(zelvarin_embed_font target font package height header namespace symbol)
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR
      "Console font ${font} not found: install the Debian package ${package} "
      "(apt-get install ${package}).")
  endif()
  find_program(ZELVARIN_GZIP gzip REQUIRED)
  get_filename_component(base "${font}" NAME_WE)
  set(psf "${CMAKE_CURRENT_BINARY_DIR}/${base}.psf")
  set(cpp "${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${psf}"
    COMMAND sh -c "\"$1\" -dc \"$2\" > \"$3\"" sh "${ZELVARIN_GZIP}" "${font}" "${psf}"
    DEPENDS "${font}"
    COMMENT "Unpacking ${base} console font"
    VERBATIM)
  add_custom_command(
    OUTPUT "${cpp}"
    COMMAND zelvarin_psf_to_cpp "${psf}" "${cpp}" ${height} "${header}" ${namespace} ${symbol}
    DEPENDS zelvarin_psf_to_cpp "${psf}"
    COMMENT "Converting ${base} console font to ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE "${cpp}")
endfunction()
