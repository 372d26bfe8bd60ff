# Builds the Debian package into SCRATCH and checks it as apt and a user would meet it.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "${shown}: status ${status}\n${output}\n${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what} does not match \"${pattern}\":\n${text}")
  endif()
endfunction()

run(${CPACK} -G DEB --config "${CONFIG}" -B "${SCRATCH}")
file(GLOB packages "${SCRATCH}/quarbel_*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one quarbel_*.deb in ${SCRATCH}, found: ${packages}")
endif()
expect("${packages}" "/quarbel_${VERSION}_[a-z0-9]+\\.deb$" "the package's file name")

# The control file: name, version, and the Debian libraries the programs link found by dpkg-shlibdeps.
run(${DPKG_DEB} --field "${packages}")
set(control "${output}")
foreach(field "Package: quarbel" "Version: ${VERSION}" "Architecture: [a-z0-9]+" "Section: science"
              "Maintainer: [^\n]+" "Description: [^\n]+\n [^\n]+")
  expect("${control}" "(^|\n)${field}\n" "the control file")
endforeach()
foreach(library libc6 libstdc\\+\\+6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libqt6printsupport6 libalglib
                libasound2)
  expect("${control}" "(^|\n)Depends: ([^\n]*, )?${library}[^\n]* \\(>= [^)]+\\)" "the Depends field")
endforeach()

# The file list: the programs, the figure program, the examples, the desktop's files and the manual pages; the
# caches of the desktop databases are the machine's, never the package's.
run(${DPKG_DEB} --contents "${packages}")
set(contents "${output}")
foreach(path usr/bin/quarbel usr/bin/quarbel-tool usr/libexec/quarbel/quarbel-figure
             usr/share/quarbel/examples/ExampleProtocols.stm usr/share/quarbel/examples/SimulatedCell.set
             usr/share/quarbel/examples/PotassiumChannel.txt usr/share/quarbel/examples/PotassiumChannel.mod
             usr/share/quarbel/examples/SodiumChannel.txt usr/share/quarbel/examples/SodiumChannel.mod
             usr/share/applications/quarbel.desktop usr/share/mime/packages/quarbel.xml
             usr/share/icons/hicolor/scalable/apps/quarbel.svg usr/share/man/man1/quarbel.1.gz
             usr/share/man/man1/quarbel-tool.1.gz usr/share/doc/quarbel/changelog.gz)
  string(REPLACE "+" "\\+" pattern "${path}")
  expect("${contents}" " \\./${pattern}\n" "the file list")
endforeach()
expect("${contents}" "-rwxr-xr-x [^\n]* \\./usr/bin/quarbel-tool\n" "the mode of quarbel-tool")
string(REGEX MATCHALL "\\./usr/share/mime/[^\n]*[^/\n]\n" mime_files "${contents}")
if(NOT mime_files STREQUAL "./usr/share/mime/packages/quarbel.xml\n")
  message(FATAL_ERROR "the package holds MIME database files: ${mime_files}")
endif()
if(contents MATCHES "\\./usr/share/applications/mimeinfo\\.cache|icon-theme\\.cache")
  message(FATAL_ERROR "the package holds a desktop cache:\n${contents}")
endif()

# Taken out of the package, the programs answer from their installed places, and quarbel-tool simulate finds
# the installed examples without a path.
set(root "${SCRATCH}/root")
run(${DPKG_DEB} --extract "${packages}" "${root}")
run("${root}/usr/bin/quarbel" --version)
expect("${output}" "^quarbel ${VERSION}\n$" "quarbel --version")
run("${root}/usr/bin/quarbel-tool" --version)
expect("${output}" "^quarbel-tool ${VERSION}\n$" "quarbel-tool --version")
run("${root}/usr/bin/quarbel-tool" simulate --no-wait -o "${SCRATCH}/simulated.dat")
expect("${output}" "Example files from ${root}/usr/share/quarbel/examples: PotassiumChannel.mod, ExampleProtocols.stm, SimulatedCell.set\n"
       "quarbel-tool simulate")
expect("${output}" "Recorded 13 sweep\\(s\\) of sequence \"IV\" into " "quarbel-tool simulate")
run("${root}/usr/bin/quarbel-tool" figure "${SCRATCH}/simulated.dat" --series 1 -o "${SCRATCH}/simulated.png")
if(NOT EXISTS "${SCRATCH}/simulated.png")
  message(FATAL_ERROR "the installed figure program wrote no figure")
endif()
foreach(page quarbel quarbel-tool)
  run(gzip --test "${root}/usr/share/man/man1/${page}.1.gz")
endforeach()
