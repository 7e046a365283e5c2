#!/usr/bin/perl
# The fields msgconvert finds in an Outlook message, for the message
# reader's tests to compare with their own: converts the file to a MIME
# message and prints one line each, UTF-8:
#   subject=<text>
#   from=<name>|<address>
#   to=<addresses joined by "; ">
#   cc=<addresses joined by "; ">
#   attachment=<file name>|<bytes in hex>   (one line per attachment)
# The exit status is msgconvert's when it fails.
use strict;
use warnings;
use Email::Address;
use Email::MIME;

my ($message) = @ARGV;
die "usage: $0 file.msg\n" unless defined $message;
open(my $converted, '-|', 'msgconvert', '--outfile', '-', $message) or die "msgconvert: $!\n";
my $mime = do { local $/; <$converted> };
close($converted) or exit(($? >> 8) || 1);

my $email = Email::MIME->new($mime);
binmode STDOUT, ':encoding(UTF-8)';

sub addresses {
  my $header = $email->header_str(shift) // '';
  return join('; ', map { $_->address // '' } Email::Address->parse($header));
}

my ($from) = Email::Address->parse($email->header_str('From') // '');
print 'subject=', $email->header_str('Subject') // '', "\n";
print 'from=', ($from ? ($from->phrase // '') . '|' . ($from->address // '') : '|'), "\n";
print 'to=', addresses('To'), "\n";
print 'cc=', addresses('Cc'), "\n";
for my $part ($email->subparts) {
  my $name = $part->filename;
  print "attachment=$name|", unpack('H*', $part->body), "\n" if defined $name;
}
