#!/usr/bin/perl
# The anchor of bench/metar_vs_geo_metar.sh: Geo::METAR (Debian's
# libgeo-metar-perl) reading the same raw report files as nimbrel-cli decode,
# in one process, and printing what it decoded of each. A raw folder file
# holds a date line, then the METAR.
use strict;
use warnings;
use Geo::METAR;

sub list { my ($value) = @_; return ref $value eq 'ARRAY' ? join('; ', @$value) : ($value // ''); }

for my $file (@ARGV) {
    open(my $in, '<', $file) or die "Cannot read $file: $!\n";
    my @lines = <$in>;
    close($in);
    my $report = join(' ', map { chomp; $_ } grep { !m{^\d{4}/\d\d/\d\d \d\d:\d\d\s*$} } @lines);
    # One object per report: an object reused keeps values of the one before.
    my $m = Geo::METAR->new;
    $m->metar($report);
    print "Station: ", $m->{SITE} // '', "\n";
    print "Wind: ", ($m->{WIND_DIR_ENG} // ''), " ", ($m->{WIND_MPH} // ''), " MPH\n";
    print "Visibility: ", ($m->{VISIBILITY} // ''), "\n";
    print "Sky conditions: ", list($m->{SKY}), "\n";
    print "Weather: ", list($m->{WEATHER}), "\n";
    print "Temperature: ", ($m->{TEMP_F} // ''), " F (", ($m->{TEMP_C} // ''), " C)\n";
    print "Dew Point: ", ($m->{DEW_F} // ''), " F (", ($m->{DEW_C} // ''), " C)\n";
    print "Pressure (altimeter): ", ($m->{ALT} // ''), " in. Hg\n\n";
}
