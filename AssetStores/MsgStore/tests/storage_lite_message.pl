#!/usr/bin/perl
# Writes an Outlook message with OLE::Storage_Lite, as a writer of compound
# files independent of the tests' own, for the message reader's tests.
# Reads the message's streams from standard input, one line each:
#   <path><TAB><bytes in hex>
# where the path names the stream, after the storages holding it, joined by
# "/" (ASCII names); storages are made as their streams need them.
# OLE::Storage_Lite builds each storage's sibling tree from its children in
# the order given, so they are given in the order of the format's name
# comparison (shorter names first, then by upper-case letters), which
# readers search the tree by.
use strict;
use warnings;
use OLE::Storage_Lite;

my ($file) = @ARGV;
die "usage: $0 file.msg < streams\n" unless defined $file;

my $root = {};
while (my $line = <STDIN>) {
  chomp $line;
  next if $line eq '';
  my ($path, $hex) = split(/\t/, $line, 2);
  my @names = split(m{/}, $path);
  my $stream = pop @names;
  my $parent = $root;
  $parent = $parent->{$_} //= {} for @names;
  $parent->{$stream} = pack('H*', $hex // '');
}

sub entries {
  my ($storage) = @_;
  my @entries;
  for my $name (sort { length($a) <=> length($b) || uc($a) cmp uc($b) } keys %$storage) {
    my $child = $storage->{$name};
    my $ucs = OLE::Storage_Lite::Asc2Ucs($name);
    push @entries, ref $child
        ? OLE::Storage_Lite::PPS::Dir->new($ucs, undef, undef, [entries($child)])
        : OLE::Storage_Lite::PPS::File->new($ucs, $child);
  }
  return @entries;
}

OLE::Storage_Lite::PPS::Root->new(undef, undef, [entries($root)])->save($file)
    or die "cannot write $file\n";
