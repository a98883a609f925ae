<?xml version="1.0"?>
<!--
  The result summary of the synchronisation post: the match's league id, the
  current game, the clock and the current game's score, then a copy of the
  webcast document's options, play-by-play and rows.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" indent="yes" omit-xml-declaration="yes" encoding="UTF-8"/>

  <xsl:key name="periods" match="/Webcast/Database/Tables/Table[@Name='PERIODS']/data/row" use="@TMID"/>

  <xsl:variable name="opts" select="/Webcast/Options"/>
  <xsl:variable name="tables" select="/Webcast/Database/Tables/Table"/>
  <xsl:variable name="match" select="$tables[@Name='COMPETITIONS']/data/row[1]"/>

  <!-- The option "CurPeriod" when above 0, else the last game with rows. -->
  <xsl:variable name="game">
    <xsl:choose>
      <xsl:when test="number($opts/CurPeriod) &gt; 0"><xsl:value-of select="$opts/CurPeriod"/></xsl:when>
      <xsl:otherwise>
        <xsl:for-each select="$tables[@Name='SEASON']/data/row/@PERIODNUM[number(.) = number(.)]">
          <xsl:sort select="." data-type="number" order="descending"/>
          <xsl:if test="position() = 1"><xsl:value-of select="."/></xsl:if>
        </xsl:for-each>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <xsl:template match="/">
    <result>
      <Param>
        <COMP><xsl:value-of select="$match/@LEAGUEID"/></COMP>
        <PER><xsl:value-of select="$opts/CurPeriod"/></PER>
        <TIME><xsl:value-of select="$opts/PlayClock"/></TIME>
        <HSC><xsl:value-of select="key('periods', string($match/@H_TMID))[@PERIODNUM = string($game)][1]/@SCORE"/></HSC>
        <VSC><xsl:value-of select="key('periods', string($match/@V_TMID))[@PERIODNUM = string($game)][1]/@SCORE"/></VSC>
      </Param>
      <Webcast>
        <xsl:copy-of select="/Webcast/Options"/>
        <xsl:copy-of select="/Webcast/PlayByPlay"/>
        <xsl:copy-of select="/Webcast/Database"/>
      </Webcast>
    </result>
  </xsl:template>
</xsl:stylesheet>
