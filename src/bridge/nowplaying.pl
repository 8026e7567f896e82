# SPDX-License-Identifier: GPL-3.0-or-later
# Loads the now-playing bridge library named by the first argument and hands the process to it.
# It prints nothing and leaves standard input alone: both streams belong to the library.
# Kept to the bare minimum of perl modules: each one costs the bridge process resident memory.
use strict;
require DynaLoader;

my $library = shift @ARGV;
exit 1 unless defined $library && length $library;
# dlopen looks a name without a slash up in the system folders; a file given by name is meant.
$library = "./$library" if index($library, '/') < 0 && -e $library;
my $handle = DynaLoader::dl_load_file($library, 0) or exit 1;
my $symbol = DynaLoader::dl_find_symbol($handle, 'tobrin_stream') or exit 1;
my $stream = DynaLoader::dl_install_xsub('main::tobrin_stream', $symbol, $library);
$stream->();
